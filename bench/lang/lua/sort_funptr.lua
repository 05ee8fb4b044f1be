-- Quicksort written out by hand, comparing through a function value,
-- over a table of pseudo-random numbers (indexes from 0 as in LPC).
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local floor = math.floor
local seed = 1

local function next_random()
  seed = (seed * 75 + 74) % 65537
  return seed
end

local function compare(a, b) return a - b end

local function quicksort(a, lo, hi, cmp)
  while lo < hi do
    local p = a[floor((lo + hi) / 2)]
    local i, j = lo, hi
    while i <= j do
      while cmp(a[i], p) < 0 do i = i + 1 end
      while cmp(a[j], p) > 0 do j = j - 1 end
      if i <= j then
        a[i], a[j] = a[j], a[i]
        i = i + 1
        j = j - 1
      end
    end
    if j - lo < hi - i then
      quicksort(a, lo, j, cmp)
      lo = i
    else
      quicksort(a, i, hi, cmp)
      hi = j
    end
  end
end

bench.main(function(n)
  local size = 2000
  local a = {}
  local check = 0
  seed = 1
  for k = 0, n - 1 do
    for i = 0, size - 1 do a[i] = next_random() end
    quicksort(a, 0, size - 1, compare)
    for i = 1, size - 1 do
      if a[i - 1] > a[i] then return "not sorted" end
    end
    check = (check + a[0] + a[floor(size / 2)] + a[size - 1]) % 1000003
  end
  return check
end)
