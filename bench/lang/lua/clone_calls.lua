-- Method calls across many objects: 100 instances of one class, each
-- called in turn n times; every call changes and reads its own field.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local Mover = {}
Mover.__index = Mover
function Mover.new() return setmetatable({ pos = 0 }, Mover) end
function Mover:move(d)
  self.pos = (self.pos + d) % 1000
  return self.pos
end

bench.main(function(n)
  local obs = {}
  local s = 0
  for i = 0, 99 do obs[i] = Mover.new() end
  for k = 0, n - 1 do
    for i = 0, 99 do
      s = (s + obs[i]:move(k + i)) % 1000003
    end
  end
  return s
end)
