/* Holds a function that an inheriting program is refused permission to redefine. */
nomask int locked() { return 1; }
