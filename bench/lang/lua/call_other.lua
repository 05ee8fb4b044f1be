-- Method calls into a second object.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({ calls = 0 }, Counter) end
function Counter:clear() self.calls = 0 end
function Counter:step(x)
  self.calls = self.calls + 1
  return x * 2 + 1
end
function Counter:count() return self.calls end

local helper = Counter.new()

bench.main(function(n)
  local s = 0
  helper:clear()
  for i = 0, n - 1 do
    s = (s + helper:step(i)) % 1000003
  end
  return s + helper:count()
end)
