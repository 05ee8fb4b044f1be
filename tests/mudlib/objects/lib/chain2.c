inherit "/objects/lib/chain3";
