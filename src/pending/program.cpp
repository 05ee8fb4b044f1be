// pending/program.cpp - weak stand-ins for routines of other parts that the
// program record and the efun table use; the real definitions replace them
// at link time.
#include <cstdlib>
