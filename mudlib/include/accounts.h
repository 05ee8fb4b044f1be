// accounts.h - what /secure/accounts answers when asked to create an
// account.
#define ACCOUNT_MADE 1          // created and stored
#define ACCOUNT_TAKEN 0         // the name has an account already
#define ACCOUNT_NOT_STORED -1   // the accounts file could not be written: not created
#define ACCOUNT_CLOSED -2       // the accounts cannot be used: no logins
