<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_UY">
<context>
    <name>AccountingInconsistencyReport</name>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Inconsistencias contables</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprimir</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Clave</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>%1 a %2</source>
        <translation>%1 a %2</translation>
    </message>
    <message>
        <source>Total: %L1</source>
        <translation>Total: %L1</translation>
    </message>
    <message>
        <source>Relação Inconsistências Contabilização</source>
        <translation>Lista de inconsistencias contables</translation>
    </message>
    <message>
        <source>Empresa:</source>
        <translation>Empresa:</translation>
    </message>
    <message>
        <source>Período:</source>
        <translation>Período:</translation>
    </message>
    <message>
        <source>Emissão:</source>
        <translation>Emisión:</translation>
    </message>
</context>
<context>
    <name>BaseForm</name>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Ingresar un título&gt;</translation>
    </message>
</context>
<context>
    <name>CarcassLabelPrinter</name>
    <message>
        <source>Parâmetro (%1) informado no SQL do Layout de Etiqueta (%2) não previsto na Rotina de Impressão</source>
        <translation>El parámetro (%1) indicado en el SQL del diseño de etiqueta (%2) no está previsto en la rutina de impresión</translation>
    </message>
    <message>
        <source>Total parametros: </source>
        <translation>Total de parámetros: </translation>
    </message>
    <message>
        <source>Verifique a existência do Layout Informado(%1)!</source>
        <translation>¡Verifique que exista el diseño indicado (%1)!</translation>
    </message>
    <message>
        <source>Erro ao Imprimir Etiqueta </source>
        <translation>Error al imprimir la etiqueta </translation>
    </message>
    <message>
        <source>O Layout Informado(%1) encontra-se inativo! Por favor, verifique!</source>
        <translation>El diseño indicado (%1) está inactivo. ¡Por favor, verifique!</translation>
    </message>
    <message>
        <source>Etiqueta não impressa, faça a pesagem novamente.Layout (%1) ! Parametros: %2</source>
        <translation>Etiqueta no impresa: vuelva a pesar. Diseño (%1). Parámetros: %2</translation>
    </message>
    <message>
        <source>Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !<byte value="xd"/>%1 - %2!<byte value="xd"/><byte value="xd"/>%3</source>
        <translation>Error al imprimir la etiqueta. ¡Verifique el diseño de impresión!<byte value="xd"/>%1 - %2<byte value="xd"/><byte value="xd"/>%3</translation>
    </message>
</context>
<context>
    <name>ColumnLookupDialog</name>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
</context>
<context>
    <name>ColumnSearchDialog</name>
    <message>
        <source>Contendo</source>
        <translation>Contiene</translation>
    </message>
    <message>
        <source>Iniciado</source>
        <translation>Empieza por</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Termina en</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Mayúsculas</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Mi&amp;núsculas</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Idéntico</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Localiza un registro</translation>
    </message>
</context>
<context>
    <name>DialogScope</name>
    <message>
        <source>Os diálogos precisam de um QApplication criado pelo programa.</source>
        <translation>Los diálogos necesitan un QApplication creado por el programa.</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copiar información técnica</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>****** Mensagem Exibida ******</source>
        <translation>****** Mensaje mostrado ******</translation>
    </message>
    <message>
        <source>****** Mensagem Técnica ******</source>
        <translation>****** Mensaje técnico ******</translation>
    </message>
</context>
<context>
    <name>ExceptionHandler</name>
    <message>
        <source>Erro desconhecido</source>
        <translation>Error desconocido</translation>
    </message>
</context>
<context>
    <name>LabelOutput</name>
    <message>
        <source>Problemas ao acessar o arquivo de impressão &quot;%1&quot;!</source>
        <translation>¡Problemas al acceder al archivo de impresión &quot;%1&quot;!</translation>
    </message>
    <message>
        <source>Problemas ao abrir conexão com a porta %1 da impressora !</source>
        <translation>¡Problemas al abrir la conexión con el puerto %1 de la impresora!</translation>
    </message>
    <message>
        <source>Problemas ao ler o arquivo de impressão &quot;%1&quot;!</source>
        <translation>¡Problemas al leer el archivo de impresión &quot;%1&quot;!</translation>
    </message>
</context>
<context>
    <name>LayoutParameters</name>
    <message>
        <source>Atenção Problemas no parâmetro %1 com valor %2 e tipo de dados %3</source>
        <translation>¡Atención! Problemas con el parámetro %1, valor %2, tipo de dato %3</translation>
    </message>
</context>
<context>
    <name>Lifecycle</name>
    <message>
        <source>Data/hora do servidor é muito diferente do computador local.</source>
        <translation>La fecha y hora del servidor difieren mucho de las de esta computadora.</translation>
    </message>
</context>
<context>
    <name>LookupDialog</name>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>MultiSelectLookupDialog</name>
    <message>
        <source>Ativos</source>
        <translation>Activos</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactivos</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Seleccionar todos</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Desmarcar todos</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invertir selección</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Localizar</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>¡Elija un estado, &quot;Activo&quot; o &quot;Inactivo&quot;!</translation>
    </message>
</context>
<context>
    <name>OwnedWidget</name>
    <message>
        <source>O diálogo já foi destruído junto com a janela que o continha.</source>
        <translation>El diálogo ya fue destruido junto con la ventana que lo contenía.</translation>
    </message>
</context>
<context>
    <name>PixCharges</name>
    <message>
        <source>O provedor Pix não atendeu ao pedido (recusado ou sem endereço para o ambiente).</source>
        <translation>El proveedor Pix no atendió el pedido (rechazado o sin dirección para el ambiente).</translation>
    </message>
    <message>
        <source>O provedor Pix não informou a cobrança %1.</source>
        <translation>El proveedor Pix no informó el cobro %1.</translation>
    </message>
    <message>
        <source>O provedor Pix não removeu a cobrança %1.</source>
        <translation>El proveedor Pix no eliminó el cobro %1.</translation>
    </message>
</context>
<context>
    <name>QtDialogs</name>
    <message>
        <source>Informação</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Aviso</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Confirmação</source>
        <translation>Confirmación</translation>
    </message>
    <message>
        <source>&amp;Sim</source>
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <source>&amp;Não</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Confirmar (Enter)</source>
        <translation>Confirmar (Enter)</translation>
    </message>
    <message>
        <source>Nenhuma destas (Esc)</source>
        <translation>Ninguna de estas (Esc)</translation>
    </message>
</context>
<context>
    <name>ScaleLinks</name>
    <message>
        <source>Porta de Comunicação parametrizada &quot;%1&quot; não existe ou está indisponível.</source>
        <translation>El puerto de comunicación configurado &quot;%1&quot; no existe o no está disponible.</translation>
    </message>
    <message>
        <source>Não foi possível abrir a porta de comunicação &quot;%1
%2</source>
        <translation>No se pudo abrir el puerto de comunicación &quot;%1
%2</translation>
    </message>
</context>
<context>
    <name>Session</name>
    <message>
        <source>Não foi possível abrir a sessão do banco de dados: %1</source>
        <translation>No se pudo abrir la sesión de la base de datos: %1</translation>
    </message>
    <message>
        <source>Nenhuma conexão com o banco de dados foi informada.</source>
        <translation>No se indicó ninguna conexión con la base de datos.</translation>
    </message>
    <message>
        <source>a conexão informada não está aberta</source>
        <translation>la conexión indicada no está abierta</translation>
    </message>
    <message>
        <source>A sessão foi movida para outro objeto e não pode mais ser usada.</source>
        <translation>La sesión fue movida a otro objeto y ya no puede usarse.</translation>
    </message>
</context>
<context>
    <name>SingleWindowForm</name>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Cerrar la pantalla</translation>
    </message>
</context>
<context>
    <name>SoapService</name>
    <message>
        <source>O serviço SOAP foi movido para outro objeto e não pode mais ser usado.</source>
        <translation>El servicio SOAP fue movido a otro objeto y ya no puede usarse.</translation>
    </message>
    <message>
        <source>A operação %1 responde com uma estrutura ou lista, que não cabe em um texto: use Call.</source>
        <translation>La operación %1 responde con una estructura o una lista, que no cabe en un texto: use Call.</translation>
    </message>
</context>
<context>
    <name>SoapValue</name>
    <message>
        <source>O valor SOAP não é do tipo pedido (%1).</source>
        <translation>El valor SOAP no es del tipo pedido (%1).</translation>
    </message>
</context>
<context>
    <name>SortedLookupDialog</name>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Localizar</translation>
    </message>
</context>
<context>
    <name>StatementLookupDialog</name>
    <message>
        <source>Modo de Pesquisa:</source>
        <translation>Modo de búsqueda:</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contiene</translation>
    </message>
    <message>
        <source>Considera o conteúdo do campo para executar a pesquisa</source>
        <translation>Busca en todo el contenido del campo</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Empieza por</translation>
    </message>
    <message>
        <source>Considera o início do campo para executar a pesquisa</source>
        <translation>Busca al inicio del campo</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Termina en</translation>
    </message>
    <message>
        <source>Considera o final do campo para executar a pesquisa</source>
        <translation>Busca al final del campo</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>¡Error en el filtro!</translation>
    </message>
</context>
<context>
    <name>StationController</name>
    <message>
        <source>Operação não permitida! É necessário informar modo de classificação antes do abate!</source>
        <translation>¡Operación no permitida! ¡Hay que indicar el modo de clasificación antes de la faena!</translation>
    </message>
    <message>
        <source>Parâmetros do Terminal não encontrado para esssa estação (%1) e Empresa (%2)</source>
        <translation>No se encontraron los parámetros de la terminal para esta estación (%1) y empresa (%2)</translation>
    </message>
    <message>
        <source>É Necessário parametrizar a estação de trabalho como balança genérica</source>
        <translation>Hay que configurar la estación de trabajo como balanza genérica</translation>
    </message>
    <message>
        <source>Balança desconectada…</source>
        <translation>Balanza desconectada…</translation>
    </message>
    <message>
        <source>Erro na Rotina de Pesagem Genérica. Erro:</source>
        <translation>Error en la rutina de pesaje de la balanza genérica. Motivo técnico: </translation>
    </message>
    <message>
        <source>Classificação não encontrada!</source>
        <translation>¡No hay medias reses clasificadas en la cola!</translation>
    </message>
    <message>
        <source>Terminal Utilizado para pesagem DIF!</source>
        <translation>¡Terminal usada para pesar las reses retenidas por Inspección (DIF)!</translation>
    </message>
    <message>
        <source>Classificação Pesagem não cadastrada para a empresa selecionada.</source>
        <translation>No hay rangos de peso registrados para la empresa seleccionada.</translation>
    </message>
    <message>
        <source>Peso miníno inválido para está espécie!</source>
        <translation>¡Peso por debajo del mínimo para esta categoría!</translation>
    </message>
    <message>
        <source>Peso Confirmado!</source>
        <translation>¡Peso confirmado!</translation>
    </message>
    <message>
        <source>Atenção! Problemas ao relacionar o peso com a sequencia do abate!</source>
        <translation>No se pudo vincular el peso con su garrón.</translation>
    </message>
    <message>
        <source>Atenção! Problemas ao registrar peso desta carcaça!<byte value="xd"/></source>
        <translation>¡PESAJE DETENIDO! No se pudo grabar el peso de esta media res.<byte value="xd"/></translation>
    </message>
    <message>
        <source>Deseja estornar a ultima pesagem?</source>
        <translation>¿Anular la última pesada?</translation>
    </message>
    <message>
        <source>Atenção! Não foi possível localizar pesagens realizadas por esta Estação de Trabalho ou não foi realizada nenhuma pesagem.</source>
        <translation>¡Atención! No se encontraron pesadas de esta estación de trabajo, o todavía no se hizo ninguna.</translation>
    </message>
    <message>
        <source>Atenção! Não foi Localizado a Classificação de Pesagem!</source>
        <translation>¡Atención! No se encontró el rango de peso.</translation>
    </message>
    <message>
        <source>Sem conexão com o banco de dados…</source>
        <translation>Sin conexión con la base de datos…</translation>
    </message>
    <message>
        <source>sequência %1 banda %2</source>
        <translation>garrón %1, media res %2</translation>
    </message>
    <message>
        <source>sequência %1 banda %2 (%3 kg)</source>
        <translation>garrón %1, media res %2 (%3 kg)</translation>
    </message>
    <message>
        <source>O peso na balança (%1 kg) não foi gravado.</source>
        <translation>El peso en la balanza (%1 kg) no se grabó.</translation>
    </message>
    <message>
        <source>Rastreabilidade: %1</source>
        <translation>Trazabilidad: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n pendentes</source>
        <translation>
            <numerusform>%n pendiente</numerusform>
            <numerusform>%n pendientes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n recusadas</source>
        <translation>
            <numerusform>%n rechazada</numerusform>
            <numerusform>%n rechazadas</numerusform>
        </translation>
    </message>
    <message>
        <source>O animal desta pesagem não está mais na sequência e no lote em que foi pesado.</source>
        <translation>El animal de esta pesada ya no tiene el garrón ni la tropa con que se pesó.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! Outra estação já está aberta neste computador para o terminal %1 e usa a cópia local das pesagens. Feche uma das duas.</source>
        <translation>¡PESAJE DETENIDO! Otra estación ya está abierta en esta computadora para la terminal %1 y usa el archivo local de pesadas. Cierre una de las dos.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! A cópia local das pesagens desta estação tem pesagens de outro banco de dados, que não podem ser gravadas neste. Avise o suporte técnico.</source>
        <translation>¡PESAJE DETENIDO! El archivo local de pesadas de esta estación tiene pesadas de otra base de datos, que no se pueden grabar en esta. Avise al soporte técnico.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! A cópia local das pesagens da estação não pôde ser aberta: sem ela um peso pode se perder. Avise o suporte técnico.</source>
        <translation>¡PESAJE DETENIDO! No se pudo abrir el archivo local de pesadas de la estación, y sin él se puede perder un peso. Avise al soporte técnico.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! O peso de %1 kg não foi gravado: a fila não pôde ser lida antes da gravação. Pressione &quot;Iniciar Pesagem&quot; e pese essa banda novamente. Motivo técnico: %2</source>
        <translation>¡PESAJE DETENIDO! El peso de %1 kg no se grabó: no se pudo leer la cola antes de grabarlo. Presione &quot;Iniciar pesaje&quot; y vuelva a pesar esa media res. Motivo técnico: %2</translation>
    </message>
    <message>
        <source>(posta de lado)</source>
        <translation>(apartada)</translation>
    </message>
    <message>
        <source>A estação não viu essa banda chegar na balança. Leia a etiqueta da carcaça: qual banda pesa %1 kg? Digite o número e Enter. Esc: nenhuma destas (o peso não é gravado).</source>
        <translation>La estación no vio llegar esa media res a la balanza. Lea la etiqueta de la res: ¿qué media res pesa %1 kg? Escriba su número y presione Enter. Esc: ninguna de estas (el peso no se graba).</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! O peso de %1 kg não foi gravado: nenhuma banda da fila foi indicada. Confira a fila e pese essa banda novamente.</source>
        <translation>¡PESAJE DETENIDO! El peso de %1 kg no se grabó: no se indicó ninguna media res de la cola. Revise la cola y vuelva a pesar esa media res.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! O peso de %1 kg não foi gravado: a banda indicada já não está livre na fila. Confira a fila e pese essa banda novamente.</source>
        <translation>¡PESAJE DETENIDO! El peso de %1 kg no se grabó: la media res indicada ya no está libre en la cola. Revise la cola y vuelva a pesar esa media res.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! O peso de %1 não foi gravado: as bandas anteriores não puderam ser postas de lado na cópia local das pesagens. Motivo técnico: %2</source>
        <translation>¡PESAJE DETENIDO! Peso no grabado: %1. No se pudieron apartar las medias reses anteriores en el archivo local de pesadas. Motivo técnico: %2</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! O peso de %1 não foi gravado: a cópia local das pesagens não pôde ser escrita. Avise o suporte técnico. Motivo técnico: %2</source>
        <translation>¡PESAJE DETENIDO! Peso no grabado: %1. No se pudo escribir el archivo local de pesadas. Avise al soporte técnico. Motivo técnico: %2</translation>
    </message>
    <message>
        <source>Bandas postas de lado (pesadas só quando indicadas): %1</source>
        <translation>Medias reses apartadas (se pesan solo cuando se indican): %1</translation>
    </message>
    <message>
        <source>Nada foi estornado: %1 já não é a última pesagem.</source>
        <translation>No se anuló nada: %1 ya no es la última pesada.</translation>
    </message>
    <message>
        <source>Quando o peso estabilizar, indique a banda que está na balança.</source>
        <translation>Cuando el peso se estabilice, indique la media res que está en la balanza.</translation>
    </message>
    <message>
        <source>%1, pesada às %2.</source>
        <translation>%1, pesada a las %2.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! O terminal %1 também está pesando a fila desta estação: com duas balanças na mesma fila, um peso pode ir para a banda de outro animal. Confira as últimas pesagens, dê a cada balança a sua linha de produção nos parâmetros do terminal e pressione &quot;Iniciar Pesagem&quot;.</source>
        <translation>¡PESAJE DETENIDO! La terminal %1 también está pesando la cola de esta estación: con dos balanzas en la misma cola, un peso puede ir a la media res de otro animal. Revise las últimas pesadas, asigne a cada balanza su línea de producción en los parámetros de la terminal y presione &quot;Iniciar pesaje&quot;.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! A fila não tem banda livre para o peso de %1 kg: o peso não foi gravado. Confira a classificação das carcaças, pressione &quot;Iniciar Pesagem&quot; e pese essa banda novamente.</source>
        <translation>¡PESAJE DETENIDO! No hay ninguna media res libre en la cola para el peso de %1 kg: el peso no se grabó. Revise la clasificación de las reses, presione &quot;Iniciar pesaje&quot; y vuelva a pesar esa media res.</translation>
    </message>
    <message numerus="yes">
        <source>Pesagens em espera de uma sessão anterior, gravadas agora: %n</source>
        <translation>
            <numerusform>Se grabó %n pesada retenida en esta estación desde una sesión anterior</numerusform>
            <numerusform>Se grabaron %n pesadas retenidas en esta estación desde una sesión anterior</numerusform>
        </translation>
    </message>
    <message>
        <source>A balança voltou sem passar vazia e mostra %1 kg, perto da última banda gravada. É a próxima banda da fila (%2)? Sim: o peso é gravado nessa banda. Não: ainda é a banda gravada, e nada é gravado.</source>
        <translation>La balanza no volvió a cero y marca %1 kg, cerca de la última media res grabada. ¿Es la próxima media res de la cola (%2)? Sí: el peso se graba en esa media res. No: sigue siendo la media res ya grabada y no se graba nada.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! Pesagens gravadas não estão mais no banco de dados depois da reconexão: %1. Pese essas bandas novamente, pressione &quot;Iniciar Pesagem&quot; e avise o suporte técnico.</source>
        <translation>¡PESAJE DETENIDO! Después de la reconexión faltan en la base de datos pesadas que ya se habían grabado: %1. Vuelva a pesar esas medias reses, presione &quot;Iniciar pesaje&quot; y avise al soporte técnico.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! Limite de pesagens em espera na estação atingido (%1): a leitura fica parada até o banco de dados voltar. Avise o suporte técnico.</source>
        <translation>¡PESAJE DETENIDO! Se alcanzó el límite de pesadas retenidas en esta estación, pendientes de grabar (%1): no se lee la balanza hasta que vuelva la base de datos. Avise al soporte técnico.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! A pesagem em espera de %1 não foi gravada e foi posta de lado. Pese essa banda novamente e pressione &quot;Iniciar Pesagem&quot;. Motivo: %2</source>
        <translation>¡PESAJE DETENIDO! No se pudo grabar una pesada retenida en esta estación: %1. Quedó apartada: vuelva a pesar esa media res y presione &quot;Iniciar pesaje&quot;. Motivo: %2</translation>
    </message>
    <message numerus="yes">
        <source>Sem conexão com o banco de dados. Pesagens em espera na estação: %n</source>
        <translation>
            <numerusform>Sin conexión con la base de datos. %n pesada retenida en esta estación</numerusform>
            <numerusform>Sin conexión con la base de datos. %n pesadas retenidas en esta estación</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Pesagens em espera na estação, a gravar no banco de dados: %n</source>
        <translation>
            <numerusform>%n pesada retenida en esta estación, pendiente de grabar</numerusform>
            <numerusform>%n pesadas retenidas en esta estación, pendientes de grabar</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Não é possível estornar: há pesagens em espera na estação (%n). Estorne depois que forem gravadas no banco de dados.</source>
        <translation>
            <numerusform>No se puede anular: hay %n pesada retenida en esta estación. Anule después de que se grabe en la base de datos.</numerusform>
            <numerusform>No se puede anular: hay %n pesadas retenidas en esta estación. Anule después de que se graben en la base de datos.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Pesagens em espera na estação: %n. Elas serão gravadas no banco de dados quando a estação for aberta novamente neste computador.</source>
        <translation>
            <numerusform>%n pesada retenida en esta estación. Se grabará en la base de datos cuando la estación se abra de nuevo en esta computadora.</numerusform>
            <numerusform>%n pesadas retenidas en esta estación. Se grabarán en la base de datos cuando la estación se abra de nuevo en esta computadora.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StationOutputs</name>
    <message>
        <source>Atenção! Porta Impressora#%1 não informada nos parâmetros da Estação de Trabalho %2</source>
        <translation>¡Atención! Puerto de la impresora #%1 no indicado en los parámetros de la estación de trabajo %2</translation>
    </message>
    <message>
        <source>É necessário informar o layout de etiqueta na aba %1 no programa %2 !</source>
        <translation>¡Hay que indicar el diseño de etiqueta en la pestaña %1 del programa %2!</translation>
    </message>
    <message>
        <source>O Layout (%1) parametrizado na aba %2 no programa %3, está %4 </source>
        <translation>El diseño (%1) configurado en la pestaña %2 del programa %3 está %4 </translation>
    </message>
    <message>
        <source>Inativo</source>
        <translation>inactivo</translation>
    </message>
</context>
<context>
    <name>StationStore</name>
    <message>
        <source>Resumo do Lote %1 - %2</source>
        <translation>Resumen de la tropa %1 - %2</translation>
    </message>
    <message>
        <source>Atenção! Esta banda já foi pesada por outra estação de trabalho.</source>
        <translation>Esta media res ya fue pesada por otra estación de trabajo.</translation>
    </message>
    <message>
        <source>Média Geral</source>
        <translation>Promedio general</translation>
    </message>
    <message>
        <source>Sem Linha</source>
        <translation>Sin línea</translation>
    </message>
    <message>
        <source>Total Lote</source>
        <translation>Total tropa</translation>
    </message>
</context>
<context>
    <name>StationWindow</name>
    <message>
        <source>Iniciar Pesagem</source>
        <translation>Iniciar pesaje</translation>
    </message>
    <message>
        <source>&amp;Estornar</source>
        <translation>&amp;Anular</translation>
    </message>
    <message>
        <source>Estornar Ultima Pesagem</source>
        <translation>Anular la última pesada</translation>
    </message>
    <message>
        <source>Lote</source>
        <translation>Tropa</translation>
    </message>
    <message>
        <source>Sequência</source>
        <translation>Garrón</translation>
    </message>
    <message>
        <source>Banda</source>
        <translation>Media res</translation>
    </message>
    <message>
        <source>Habilitação</source>
        <translation>Habilitación</translation>
    </message>
    <message>
        <source>Peso</source>
        <translation>Peso</translation>
    </message>
    <message>
        <source>Carcaças Classificadas e não Pesadas</source>
        <translation>Medias reses clasificadas sin pesar</translation>
    </message>
    <message>
        <source>Carcaças Classificadas e Pesadas</source>
        <translation>Medias reses clasificadas y pesadas</translation>
    </message>
    <message>
        <source>Pecuarista</source>
        <translation>Productor</translation>
    </message>
    <message>
        <source>Ordem Compra</source>
        <translation>Orden de compra</translation>
    </message>
    <message>
        <source>Data Abate</source>
        <translation>Fecha de faena</translation>
    </message>
    <message>
        <source>Tara</source>
        <translation>Tara</translation>
    </message>
    <message>
        <source>Faixa Peso</source>
        <translation>Rango de peso</translation>
    </message>
    <message>
        <source>Cabeças</source>
        <translation>Cabezas</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Categoría</translation>
    </message>
    <message>
        <source>KG</source>
        <translation>kg</translation>
    </message>
    <message>
        <source>Qtde.</source>
        <translation>Cant.</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Totais</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Pesadas</source>
        <translation>Pesadas</translation>
    </message>
    <message>
        <source>Graxaria</source>
        <translation>Decomiso</translation>
    </message>
    <message>
        <source>Restantes</source>
        <translation>Restantes</translation>
    </message>
    <message>
        <source>Destino</source>
        <translation>Destino</translation>
    </message>
    <message>
        <source>Sexo</source>
        <translation>Sexo</translation>
    </message>
    <message>
        <source>CB</source>
        <translation>Cab.</translation>
    </message>
    <message>
        <source>KG/CB</source>
        <translation>kg/cab.</translation>
    </message>
    <message>
        <source>@/CB</source>
        <translation>@/cab.</translation>
    </message>
    <message>
        <source>Resumo do Lote</source>
        <translation>Resumen de la tropa</translation>
    </message>
    <message>
        <source>Resumo do Dia</source>
        <translation>Resumen del día</translation>
    </message>
    <message>
        <source>&amp;Parar Pesagem</source>
        <translation>&amp;Detener pesaje</translation>
    </message>
    <message>
        <source>&amp;Iniciar Pesagem</source>
        <translation>&amp;Iniciar pesaje</translation>
    </message>
    <message>
        <source>Classificação</source>
        <comment>queue column: time the half was classified</comment>
        <translation>Clasificada</translation>
    </message>
    <message>
        <source>Pesagem</source>
        <comment>weighed column: time of weighing</comment>
        <translation>Pesada</translation>
    </message>
    <message>
        <source>Classificação</source>
        <comment>lot summary: the plant&apos;s carcass grade</comment>
        <translation>Línea</translation>
    </message>
    <message>
        <source>&amp;Indicar Banda</source>
        <translation>&amp;Indicar media res</translation>
    </message>
    <message>
        <source>A próxima pesagem vai para a banda que o operador indicar (F6)</source>
        <translation>La próxima pesada va a la media res que indique el operador (F6)</translation>
    </message>
    <message>
        <source>Animal</source>
        <comment>lot header: the animal on the scale / animals of the lot</comment>
        <translation>Animal</translation>
    </message>
    <message>
        <source>KG/Carc.</source>
        <translation>kg/res</translation>
    </message>
    <message>
        <source>@/Carc.</source>
        <translation>@/res</translation>
    </message>
</context>
<context>
    <name>TraceabilitySender</name>
    <message>
        <source>A URL da integração ECOTRACE não informa uma porta numérica (&apos;%1&apos;). Corrija o cadastro da integração (ex.: https://servidor:443).</source>
        <translation>La URL de la integración ECOTRACE no indica un puerto numérico (&apos;%1&apos;). Corrija el registro de la integración (ej.: https://servidor:443).</translation>
    </message>
</context>
<context>
    <name>WeighingCore</name>
    <message>
        <source>Aguardando Pesagem..</source>
        <translation>Esperando media res…</translation>
    </message>
    <message>
        <source>Estabilizando Peso..</source>
        <translation>Estabilizando peso…</translation>
    </message>
    <message>
        <source>Confirmando Pesagem..</source>
        <translation>Confirmando peso…</translation>
    </message>
</context>
<context>
    <name>WireValues</name>
    <message>
        <source>O argumento SOAP %1 não cabe no tipo %2.</source>
        <translation>El argumento SOAP %1 no cabe en el tipo %2.</translation>
    </message>
    <message>
        <source>O argumento SOAP %1 é uma estrutura sem o nome do seu tipo.</source>
        <translation>El argumento SOAP %1 es una estructura sin el nombre de su tipo.</translation>
    </message>
    <message>
        <source>O tipo SOAP %1 não tem o membro %2.</source>
        <translation>El tipo SOAP %1 no tiene el miembro %2.</translation>
    </message>
</context>
<context>
    <name>ZplTemplate</name>
    <message>
        <source>O campo %1 do Layout Etiqueta (%2) está vazio. Por favor verifique.</source>
        <translation>El campo %1 del diseño de etiqueta (%2) está vacío. Por favor, verifique.</translation>
    </message>
    <message>
        <source>Layout Etiqueta (%1) não localizado. Por favor verifique.</source>
        <translation>Diseño de etiqueta (%1) no encontrado. Por favor, verifique.</translation>
    </message>
    <message>
        <source>Código ZPL </source>
        <translation>Código ZPL </translation>
    </message>
</context>
</TS>
