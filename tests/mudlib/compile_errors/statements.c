// Statement errors.
// expect-compile-error: /compile_errors/statements.c line 10: break statement outside loop
// expect-compile-error: /compile_errors/statements.c line 11: continue statement outside loop
// expect-compile-error: /compile_errors/statements.c line 13: Cannot break out of catch { } or time_expression { }
// expect-compile-error: /compile_errors/statements.c line 14: Cannot continue out of catch { } or time_expression { }
// expect-compile-error: /compile_errors/statements.c line 17: Type of returned value doesn't match function return type ( void vs string )
// expect-compile-error: /compile_errors/statements.c line 19: 'nothing' is not a local or a global variable.
void f() {
    int i;
    break;
    continue;
    while (1) {
        catch { break; };
        catch { continue; };
        catch { while (1) break; };   // allowed: a loop inside the catch
    }
    return "s";
    foreach (i in ({})) ;
    foreach (nothing in ({})) ;
}
