-- A small text-adventure command loop: split a line into verb and
-- argument, look the verb up, dispatch through a function value.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local rooms = { "hall", "kitchen", "garden", "cellar" }
-- exits[room][direction] is the target room + 1 (rooms counted from 0)
local exits = { [0] = { north = 2 }, { south = 1, east = 3 }, { west = 2, down = 4 }, { up = 3 } }
local items     -- item -> room + 1, or -1 when carried
local room, carried = 0, 0

local function do_look(arg) return room + 1 + rooms[room + 1]:byte(1) end

local function do_go(dir)
  local r = exits[room][dir] or 0
  if r == 0 then return 0 end
  room = r - 1
  return 1
end

local function do_take(what)
  if (items[what] or 0) ~= room + 1 then return 0 end
  items[what] = -1
  carried = carried + 1
  return 2
end

local function do_drop(what)
  if (items[what] or 0) ~= -1 then return 0 end
  items[what] = room + 1
  carried = carried - 1
  return 3
end

local function do_say(msg) return msg:byte(1) end

local function do_inventory(arg) return carried end

bench.main(function(n)
  local s, fails = 0, 0
  local commands = { "look", "go north", "take lamp", "go east", "take key",
                     "drop lamp", "say hello there", "inventory", "go west",
                     "go south", "xyzzy", "go up" }
  local verbs = { look = do_look, go = do_go, take = do_take,
                  drop = do_drop, say = do_say, inventory = do_inventory }
  items = { lamp = 2, key = 3 }
  room, carried = 0, 0
  for i = 0, n - 1 do
    local line = commands[i % 12 + 1]
    local verb, arg = line:match("^(%S+) (.*)$")
    if not verb then
      verb = line
      arg = ""
    end
    local f = verbs[verb]
    if not f then
      fails = fails + 1
    else
      s = (s + f(arg)) % 1000003
    end
  end
  return s * 31 + fails + room
end)
