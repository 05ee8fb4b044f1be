-- Array (table) building by appending and from constructors, indexing and
-- element assignment.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

bench.main(function(n)
  local s = 0
  for k = 0, n - 1 do
    local a = {}
    local b = { k, k + 1, k + 2, k + 3 }
    for i = 0, 63 do
      a[#a + 1] = (i * k) % 100
    end
    for j = 1, 64 do
      a[j] = a[j] + b[(j - 1) % 4 + 1]
    end
    for j = 1, 64 do
      s = s + a[j]
    end
    s = s % 1000003
  end
  return s
end)
