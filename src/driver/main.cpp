// driver/main.cpp - process entry.
#include "driver/startup.h"

int main(int argc, char** argv) {
    return driver_main(argc, argv);
}
