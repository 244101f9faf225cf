#include "run.h"

int main() { run_checker("kav.inp", "kav.out"); }
