inherit "/objects/lib/chain8";
