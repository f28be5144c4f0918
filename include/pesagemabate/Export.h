/* What libpesagemabate-services and libpesagemabate-dialogs export: every public class and function
 * carries this mark; each library hides everything else. */
#ifndef PESAGEMABATE_EXPORT_H
#define PESAGEMABATE_EXPORT_H

#ifndef PESAGEMABATE_EXPORT
#define PESAGEMABATE_EXPORT __attribute__((visibility("default")))
#endif

#endif
