-- Objects made and dropped: a table with the three fields of the LPC
-- object and its metatable, a method call into it.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local Small = {}
Small.__index = Small
function Small.new() return setmetatable({ short_desc = "a small stone", weight = 1, props = false }, Small) end
function Small:query_weight() return self.weight end

bench.main(function(n)
  local s = 0
  for i = 0, n - 1 do
    local ob = Small.new()
    s = s + ob:query_weight() + i % 7
    ob = nil
  end
  return s
end)
