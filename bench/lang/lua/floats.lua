-- Float arithmetic: midpoint integration of 4 / (1 + x * x) over [0, 1],
-- repeated n times; the result is the mean, close to pi.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

bench.main(function(n)
  local total = 0.0
  for r = 0, n - 1 do
    local h = 1.0 / 1000
    local sum = 0.0
    for i = 0, 999 do
      local x = (i + 0.5) * h
      sum = sum + 4.0 / (1.0 + x * x)
    end
    total = total + sum * h
  end
  return total / n
end)
