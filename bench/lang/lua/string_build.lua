-- String building with ..: one string grown by 200 pieces, then its
-- length and one of its characters read.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

bench.main(function(n)
  local check = 0
  for k = 0, n - 1 do
    local s = ""
    for i = 0, 199 do
      s = s .. "item" .. i .. ";"
    end
    check = (check + #s + s:byte(k % 100 + 1)) % 1000003
  end
  return check
end)
