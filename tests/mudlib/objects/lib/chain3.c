inherit "/objects/lib/chain4";
