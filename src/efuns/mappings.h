// efuns/mappings.h - the mapping forms of filter and map, for the efuns
// filter and map, which dispatch on the type of their first argument.
#pragma once

// filter(mapping, f, ...): the st_num_arg arguments on the stack are
// replaced by a new mapping of the pairs for which the callback is true.
// `code` names the efun in argument errors.
void filter_mapping_form(int code);

// map(mapping, f, ...): the arguments are replaced by the mapping (copied
// first when it is shared) whose values are the callback's results.
void map_mapping_form(int code);
