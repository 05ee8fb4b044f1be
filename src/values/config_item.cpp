// values/config_item.cpp - a configuration slot as an LPC value.
#include "values/config_item.h"

#include "base/rc.h"
#include "values/svalue.h"

int get_config_item(svalue* res, const svalue* index) {
    int i = index->u.number;
    if (i < 0 || i >= int(NUM_CONFIG_STRS) + int(NUM_CONFIG_INTS))
        return 0;
    if (i < NUM_CONFIG_STRS) {
        res->type = T_STRING;
        res->subtype = STRING_CONSTANT;
        // The slot's own pointer is handed out, not a copy.
        res->u.string = config_str[i];
    } else {
        res->type = T_NUMBER;
        res->subtype = 0;
        // Number slots follow the string slots in the index: with 15 string slots, index 20 reads
        // config_int[5].
        res->u.number = config_int[i - NUM_CONFIG_STRS];
    }
    return 1;
}
