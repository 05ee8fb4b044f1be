// Hears events; one kind destructs the other listeners when it hears one.
int heard;
mixed *args;
int spoiler;

void set_spoiler() { spoiler = 1; }
int query_heard() { return heard; }
mixed *query_args() { return args; }

void event_ping(object from, mixed arg) {
    heard++;
    args = ({ from, arg });
    if (spoiler)
        foreach (object o in all_inventory(environment()))
            if (o != this_object() && o->is_listener())
                destruct(o);
}

int is_listener() { return 1; }

void move_into(object where) { move_object(where); }
