// login_guard.c - counts wrong passwords by character name and by address,
// and refuses a name or an address that had too many of them lately.
//
// A wrong password counts for between SPAN and twice SPAN seconds: the
// counts live in two generations, and every SPAN seconds the older one is
// dropped and the newer one becomes the older.

#define NAME_LIMIT 5
#define ADDRESS_LIMIT 10
#define SPAN 300

static mapping names = ([ ]), old_names = ([ ]);
static mapping addresses = ([ ]), old_addresses = ([ ]);
static int counted;   // wrong passwords counted in the newer generation
static int turning;   // 1 while the next turn of the generations is due

private int count(mapping now, mapping old, string key) {
    return key ? now[key] + old[key] : 0;
}

// The text that refuses the name or the address (either may be 0), or 0.
string refusal(string name, string address) {
    if (count(addresses, old_addresses, address) >= ADDRESS_LIMIT)
        return "Too many wrong passwords from your address.  Try again later.\n";
    if (count(names, old_names, name) >= NAME_LIMIT)
        return "Too many wrong passwords for " + cap_name(name) + ".  Try again later.\n";
    return 0;
}

// Counts a wrong password; reaching a limit is logged, once.
void failed(string name, string address) {
    if (!acting_for_login() || !name)
        return;
    names[name] = names[name] + 1;
    if (count(names, old_names, name) == NAME_LIMIT)
        log_line(sprintf("login: %d wrong passwords for %s, the last from %s: "
                              "the name is refused for a while\n",
                              NAME_LIMIT, name, address ? address : "?"));
    if (address) {
        addresses[address] = addresses[address] + 1;
        if (count(addresses, old_addresses, address) == ADDRESS_LIMIT)
            log_line(sprintf("login: %d wrong passwords from %s: "
                                  "the address is refused for a while\n",
                                  ADDRESS_LIMIT, address));
    }
    counted++;
    if (!turning) {
        turning = 1;
        call_out("turn", SPAN);
    }
}

// The right password clears the name's count (not the address's: an
// attacker could log into a character of its own between guesses).
void succeeded(string name) {
    if (!acting_for_login() || !name)
        return;
    if (names[name])
        names[name] = 0;
    if (old_names[name])
        old_names[name] = 0;
}

static void turn() {
    old_names = names;
    old_addresses = addresses;
    names = ([ ]);
    addresses = ([ ]);
    // The older generation still counts until the next turn.
    turning = counted > 0;
    counted = 0;
    if (turning)
        call_out("turn", SPAN);
}
