inherit "/objects/lib/chain11";
