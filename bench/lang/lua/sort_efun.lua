-- table.sort and a linear search over pseudo-random numbers (Lua has no
-- built-in search; the library sort works on a copy, as sort_array does).
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local floor = math.floor
local seed = 1

local function next_random()
  seed = (seed * 75 + 74) % 65537
  return seed
end

local function member(a, x)
  for i = 1, #a do
    if a[i] == x then return i - 1 end
  end
  return -1
end

bench.main(function(n)
  local size = 2000
  local data = {}
  local check = 0
  seed = 1
  for k = 0, n - 1 do
    for i = 1, size do data[i] = next_random() end
    local a = {}
    for i = 1, size do a[i] = data[i] end
    table.sort(a)
    check = (check + a[1] + a[floor(size / 2) + 1] + a[size]) % 1000003
    for t = 0, 19 do
      check = (check + member(a, a[(t * 97) % size + 1]) + member(a, -t)) % 1000003
    end
  end
  return check
end)
