// world/reclaim.h - purging references to destructed objects.
#pragma once

// Walks every variable of every object (values nested at most 25 levels
// deep) and removes the references to destructed objects it finds: object
// values become the undefined zero, mapping entries keyed by such an
// object are deleted, and function pointers owned by one lose their owner.
// Pending call_outs of destructed objects go first.  Returns the number of
// references removed.
int reclaim_objects();
