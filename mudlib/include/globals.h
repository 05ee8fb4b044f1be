// globals.h - included at the start of every file the driver compiles.
#define MASTER_OB "/secure/master"
