-- Table insert and delete (assigning nil), with a count of the pairs.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local function size(m)
  local c = 0
  for _ in pairs(m) do c = c + 1 end
  return c
end

bench.main(function(n)
  local keys = {}
  for i = 0, 999 do keys[i] = "k" .. i end
  local m, s, live = {}, 0, 0
  for k = 0, n - 1 do
    for i = 0, 999 do
      if m[keys[i]] == nil then live = live + 1 end
      m[keys[i]] = i
    end
    s = s + live
    for i = 0, 999, 2 do
      if m[keys[i]] ~= nil then live = live - 1 end
      m[keys[i]] = nil
    end
    s = s + live
    for i = 1, 999, 2 do
      if m[keys[i]] ~= nil then live = live - 1 end
      m[keys[i]] = nil
    end
    s = (s + live) % 1000003
  end
  if size(m) ~= live then return "bad count" end
  return s
end)
