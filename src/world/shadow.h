// world/shadow.h - the chains of shadows in front of objects.
//
// A shadowed object sits at the bottom of its chain; each shadow's
// `shadowing` points one step down and each object's `shadowed_by` one
// step up.  The links hold no references: destruction keeps them
// consistent.
#pragma once

struct object;

// The top of ob's chain: its outermost shadow, or ob itself.
object* outermost_shadow(object* ob);

// Puts sh at the top of ob's chain; returns the object sh now shadows
// directly (the former top).
object* add_shadow(object* sh, object* ob);

// Takes ob out of its chain, joining the objects in front of and behind
// it, and clears both of its links.  False when ob had no links.
bool unlink_shadow(object* ob);
