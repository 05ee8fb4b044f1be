inherit "/objects/lib/chain9";
