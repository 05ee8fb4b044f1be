-- Floats in arrays: an element-wise update and a dot product over arrays
-- of 1000 floats, repeated n times; the result is the mean dot product.
local bench = dofile(arg[0]:match("^(.*/)") .. "bench_main.lua")

bench.main(function(n)
  local x, y, z = {}, {}, {}
  local total = 0.0
  for i = 0, 999 do
    x[i] = (i % 10) * 0.5
    y[i] = (i % 7) * 0.25
    z[i] = 0.0
  end
  for r = 0, n - 1 do
    local a = (r % 4) * 0.5
    local dot = 0.0
    for i = 0, 999 do
      z[i] = x[i] * a + y[i]
      dot = dot + z[i] * x[i]
    end
    total = total + dot
  end
  return total / n
end)
