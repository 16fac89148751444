#include "pelbank/run.h"

int main(int argc, char** argv) { return peltori::pelbank::RunPelbank(argc, argv); }
