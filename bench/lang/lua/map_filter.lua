-- map and filter written with closures over a list, a string and a table,
-- the work the LPC program does with the efuns map and filter.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local function map_list(a, f, x)
  local r = {}
  for i = 1, #a do r[i] = f(a[i], x) end
  return r
end

local function filter_list(a, f)
  local r, n = {}, 0
  for i = 1, #a do
    if f(a[i]) then n = n + 1; r[n] = a[i] end
  end
  return r
end

local function filter_table(m, f, x)
  local r = {}
  for k, v in pairs(m) do
    if f(k, v, x) then r[k] = v end
  end
  return r
end

local function map_table(m, f)
  local r = {}
  for k, v in pairs(m) do r[k] = f(k, v) end
  return r
end

local function count(t)
  local c = 0
  for _ in pairs(t) do c = c + 1 end
  return c
end

bench.main(function(n)
  local a, m = {}, {}
  for i = 0, 999 do
    a[i + 1] = i * 7 % 1000
    m[i] = i * 3
  end
  local s = string.rep("abcdefghij", 10)
  local check = 0
  for k = 0, n - 1 do
    local sq = map_list(a, function(v, x) return v * v + x end, k)
    local odd = filter_list(sq, function(v) return v % 2 == 1 end)
    local big = filter_table(m, function(_, v, x) return v > x end, 1500)
    local plus = map_table(m, function(key, v) return v + key end)
    local up = s:gsub(".", function(c) return string.char(c:byte() - 32) end)
    local few = s:gsub(".", function(c) if c < "e" then return c end return "" end)
    check = (check + #odd + odd[k % #odd + 1] % 1000 + count(big) +
             plus[k % 1000] + up:byte(k % 100 + 1) + #few) % 1000003
  end
  return check
end)
