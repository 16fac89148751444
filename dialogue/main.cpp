#include "dialogue/start.h"

int main() { peltori::RunProgram(); }
