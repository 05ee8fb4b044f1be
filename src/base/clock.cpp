// base/clock.cpp - the driver's clock.
#include "base/clock.h"

int current_time = 0;
int boot_time = 0;
