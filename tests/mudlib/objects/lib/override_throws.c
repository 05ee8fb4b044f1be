// Its efun:: override makes the master's check throw during compilation.
object f() { return efun::this_player(); }
