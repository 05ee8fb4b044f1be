-- table.sort three ways, as the LPC program uses sort_array: numbers
-- descending, numbers with a comparator function, strings; each on a copy.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local floor = math.floor
local seed = 1

local function next_random()
  seed = (seed * 75 + 74) % 65537
  return seed
end

local function copy(a)
  local b = {}
  for i = 1, #a do b[i] = a[i] end
  return b
end

bench.main(function(n)
  local size = 2000
  local data, words = {}, {}
  local check = 0
  seed = 1
  for k = 0, n - 1 do
    for i = 1, size do data[i] = next_random() end
    for i = 1, 500 do words[i] = "w" .. next_random() end
    local down = copy(data)
    table.sort(down, function(x, y) return x > y end)
    local up = copy(data)
    table.sort(up, function(x, y) return x - y < 0 end)
    local w = copy(words)
    table.sort(w)
    check = (check + down[1] + down[floor(size / 3) + 1] + up[floor(size / 2) + 1] + up[size] +
             #w[1] + #w[500] + w[251]:byte(2)) % 1000003
  end
  return check
end)
