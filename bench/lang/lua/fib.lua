-- Recursive Fibonacci: calls, returns and integer arithmetic.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end

bench.main(function(n) return fib(n) end)
