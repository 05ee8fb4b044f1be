inherit "/objects/lib/chain13";
