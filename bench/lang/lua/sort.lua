-- Quicksort and linear search written out by hand over a table of
-- pseudo-random numbers (indexes from 0 as in the LPC version).
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local floor = math.floor
local seed = 1

local function next_random()
  seed = (seed * 75 + 74) % 65537
  return seed
end

local function quicksort(a, lo, hi)
  while lo < hi do
    local p = a[floor((lo + hi) / 2)]
    local i, j = lo, hi
    while i <= j do
      while a[i] < p do i = i + 1 end
      while a[j] > p do j = j - 1 end
      if i <= j then
        a[i], a[j] = a[j], a[i]
        i = i + 1
        j = j - 1
      end
    end
    if j - lo < hi - i then
      quicksort(a, lo, j)
      lo = i
    else
      quicksort(a, i, hi)
      hi = j
    end
  end
end

local function find(a, size, x)
  for i = 0, size - 1 do
    if a[i] == x then return i end
  end
  return -1
end

bench.main(function(n)
  local size = 2000
  local a = {}
  local check = 0
  seed = 1
  for k = 0, n - 1 do
    for i = 0, size - 1 do a[i] = next_random() end
    quicksort(a, 0, size - 1)
    for i = 1, size - 1 do
      if a[i - 1] > a[i] then return "not sorted" end
    end
    check = (check + a[0] + a[floor(size / 2)] + a[size - 1]) % 1000003
    for t = 0, 19 do
      check = (check + find(a, size, a[(t * 97) % size]) + find(a, size, -t)) % 1000003
    end
  end
  return check
end)
