/* What libpesagemabate-services exports: every public class and function carries this mark; the
 * library hides everything else. */
#ifndef PESAGEMABATE_EXPORT_H
#define PESAGEMABATE_EXPORT_H

#ifndef PESAGEMABATE_EXPORT
#define PESAGEMABATE_EXPORT __attribute__((visibility("default")))
#endif

#endif
