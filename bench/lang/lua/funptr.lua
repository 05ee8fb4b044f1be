-- Calls through function values: to a named function and to a closure.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local function step(x) return x + 1 end

bench.main(function(n)
  local f = step
  local g = function(x) return x * 2 end
  local s = 0
  for i = 0, n - 1 do
    s = (s + f(i) + g(i)) % 1000003
  end
  return s
end)
