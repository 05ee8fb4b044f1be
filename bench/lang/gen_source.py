"""Writes an LPC file and a Lua file of the same size and shape for the
compile-speed benchmark: python3 gen_source.py FUNCTIONS OUT.c OUT.lua

Each function looks like ordinary world code: locals, a loop over an
array, conditions, string building, a mapping update, calls to the
function before it and to built-in functions.  The two files have the same
number of functions, statements and lines.
"""
import sys


def lpc_function(i):
    prev = "f%d(x - 1, tag)" % (i - 1) if i > 0 else "x"
    return """// Function %(i)d: walks the list and keeps a score per name.
int f%(i)d(int x, string tag) {
    int total = 0, i;
    string text = "item " + tag;
    mixed *list = ({ x, x + 1, "%(i)d", tag });
    for (i = 0; i < sizeof(list); i++) {
        if (intp(list[i]) && list[i] > %(i)d)
            total += list[i] * 2;
        else if (stringp(list[i]))
            text += ", " + list[i];
    }
    scores[tag] = total + strlen(text);
    if (total > 100 && member_array(tag, names) == -1)
        names += ({ tag });
    return total + %(prev)s;
}

""" % {"i": i, "prev": prev}


def lua_function(i):
    prev = "f%d(x - 1, tag)" % (i - 1) if i > 0 else "x"
    return """-- Function %(i)d: walks the list and keeps a score per name.
function f%(i)d(x, tag)
    local total, i = 0, 1
    local text = "item " .. tag
    local list = { x, x + 1, "%(i)d", tag }
    for i = 1, #list do
        if type(list[i]) == "number" and list[i] > %(i)d then
            total = total + list[i] * 2
        elseif type(list[i]) == "string" then
            text = text .. ", " .. list[i]
        end
    end
    scores[tag] = total + #text
    if total > 100 and not member(names, tag) then
        names[#names + 1] = tag
    end
    return total + %(prev)s
end

""" % {"i": i, "prev": prev}


def main():
    count = int(sys.argv[1])
    with open(sys.argv[2], "w") as out:
        out.write("// Generated for the compile-speed benchmark.\n")
        out.write("mapping scores = ([]);\nstring *names = ({});\n\n")
        for i in range(count):
            out.write(lpc_function(i))
    with open(sys.argv[3], "w") as out:
        out.write("-- Generated for the compile-speed benchmark.\n")
        out.write("scores = {}\nnames = {}\n\n")
        for i in range(count):
            out.write(lua_function(i))


main()
