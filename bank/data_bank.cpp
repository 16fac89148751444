#include "bank/data_bank.h"

// The bank's types are defined in full in their header.
