-- Memory per item in Lua, for comparison with the driver: 100000 small
-- objects (tables with three fields), a 1000000-element array and tables
-- of 100000 number and string keys.  Prints "what<TAB>bytes per item".
local function used() collectgarbage("collect"); collectgarbage("collect"); return collectgarbage("count") * 1024 end

local function measure(what, count, make)
  local before = used()
  local keep = make(count)
  local after = used()
  print(string.format("%-12s %8.2f", what, (after - before) / count))
  return keep
end

measure("object", 100000, function(n)
  local t = {}
  for i = 1, n do t[i] = { short_desc = "a small stone", weight = 1, props = false } end
  return t
end)
measure("array", 1000000, function(n)
  local t = {}
  for i = 1, n do t[i] = i end
  return t
end)
measure("mapping_int", 100000, function(n)
  local t = {}
  for i = 0, n - 1 do t[i * 7] = i end
  return t
end)
measure("mapping_str", 100000, function(n)
  local t = {}
  for i = 0, n - 1 do t["key" .. i] = i end
  return t
end)
