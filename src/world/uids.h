// world/uids.h - creator and effective uids.
#pragma once

struct userid {
    char* name;   // shared string
};

extern userid* root_uid;
extern userid* backbone_uid;

userid* add_uid(const char* name);
userid* set_root_uid(const char* name);
userid* set_backbone_uid(const char* name);
