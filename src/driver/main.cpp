// driver/main.cpp - process entry.
#include "driver/startup.h"
#include "net/comm.h"

int main(int argc, char** argv) {
    // Before any file is opened: a descriptor 6 opened later by the driver
    // itself must never be taken for a handed-over listening socket.
    check_inherited_fd6();
    return driver_main(argc, argv);
}
