-- Splitting with gmatch, joining with table.concat, # for lengths, over
-- lines of twenty words.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local words = { "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta" }

bench.main(function(n)
  local lines = {}
  local check = 0
  for k = 0, 7 do
    local s = words[k + 1]
    for i = 1, 19 do s = s .. " " .. words[(i + k) % 8 + 1] end
    lines[k] = s
  end
  for k = 0, n - 1 do
    local parts, count = {}, 0
    for w in lines[k % 8]:gmatch("[^ ]+") do
      count = count + 1
      parts[count] = w
    end
    local r = table.concat(parts, ",")
    check = (check + #parts + #r + r:byte(k % 10 + 1)) % 1000003
  end
  return check
end)
