inherit "/objects/lib/chain14";
