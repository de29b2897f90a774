/*
 * Enters run_shell, which never returns, so main yields no status.
 */
#include "lib/run_shell.h"

int main(int argc, char** argv) { oru::run_shell(argc, argv); }
