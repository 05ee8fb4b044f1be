-- The LPC regexp program with Lua patterns: the alternation (take|drop)
-- has no pattern of its own and is two finds, the rest translate directly.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local verbs = { "take", "drop", "look", "give", "sell", "buy", "open", "read" }
local things = { "coins", "sword", "lamp", "door", "book", "gold", "bread", "key" }
local patterns = {
  function(s) return s:find("^[a-z]+ [0-9]+ [a-z]+$") ~= nil end,
  function(s) return s:find("[0-9][0-9]* gold") ~= nil end,
  function(s) return s:find("^take ") ~= nil or s:find("^drop ") ~= nil end,
  function(s) return s:find("o[a-z]*k") ~= nil end,
}

bench.main(function(n)
  local lines = {}
  local check = 0
  for k = 0, 15 do
    lines[#lines + 1] = verbs[k % 8 + 1] .. " " .. (k * 7 % 40) .. " " .. things[(k * 3) % 8 + 1]
  end
  lines[#lines + 1] = "look at the old book"
  lines[#lines + 1] = "read the book"
  for k = 0, n - 1 do
    local hit = patterns[k % 4 + 1](lines[k % 18 + 1]) and 1 or 0
    check = (check + hit * (k % 7 + 1)) % 1000003
    if k % 64 == 0 then
      local p = patterns[math.floor(k / 64) % 4 + 1]
      for _, s in ipairs(lines) do
        if p(s) then check = (check + s:byte(1)) % 1000003 end
      end
    end
  end
  return check
end)
