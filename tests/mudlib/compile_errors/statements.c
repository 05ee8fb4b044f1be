// Statement errors.
void f() {
    int i;
    break;  // error-here: break statement outside loop
    continue;  // error-here: continue statement outside loop
    while (1) {
        catch { break; };  // error-here: Cannot break out of catch { } or time_expression { }
        catch { continue; };  // error-here: Cannot continue out of catch { } or time_expression { }
        catch { while (1) break; };   // allowed: a loop inside the catch
    }
    return "s";  // error-here: Type of returned value doesn't match function return type ( void vs string )
    foreach (i in ({})) ;
    foreach (nothing in ({})) ;  // error-here: 'nothing' is not a local or a global variable.
}
