// vm/links.h - the machine's answers to the questions of the floors below
// it.
#pragma once

// Fills in the efun names the value printer (values/) asks of the machine.
void install_vm_links();
