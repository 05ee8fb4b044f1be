-- String building, then splitting at blanks and joining with commas,
-- written out by hand (byte scan, sub, ..).
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

local words = { "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta" }

bench.main(function(n)
  local check = 0
  for k = 0, n - 1 do
    local s = ""
    for i = 0, 19 do
      s = s .. words[(i + k) % 8 + 1] .. " "
    end
    -- split at blanks (positions counted from 0 as in the LPC version)
    local parts = {}
    local count, start, i = 0, 0, 0
    local size = #s
    while i < size do
      if s:byte(i + 1) == 32 then
        parts[count + 1] = s:sub(start + 1, i)
        count = count + 1
        start = i + 1
      end
      i = i + 1
    end
    if start < i then
      parts[count + 1] = s:sub(start + 1, i)
      count = count + 1
    end
    -- join with commas
    local r = parts[1]
    for j = 1, count - 1 do
      r = r .. "," .. parts[j + 1]
    end
    check = (check + count + i + r:byte(k % 10 + 1) + r:byte(count + 1)) % 1000003
  end
  return check
end)
