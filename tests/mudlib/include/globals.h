// globals.h - included at the start of every file of the test world.
#define MASTER_OB "/secure/master"
