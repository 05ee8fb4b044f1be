-- Nested integer loops with local arithmetic.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

bench.main(function(n)
  local s = 0
  for i = 0, n - 1 do
    for j = 0, 999 do
      s = (s + i * j + 3) % 1000003
    end
  end
  return s
end)
