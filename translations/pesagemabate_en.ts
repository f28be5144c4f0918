<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AccountingInconsistencyReport</name>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Accounting inconsistencies</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>%1 a %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>Total: %L1</source>
        <translation>Total: %L1</translation>
    </message>
    <message>
        <source>Relação Inconsistências Contabilização</source>
        <translation>Accounting posting inconsistencies</translation>
    </message>
    <message>
        <source>Empresa:</source>
        <translation>Company:</translation>
    </message>
    <message>
        <source>Período:</source>
        <translation>Period:</translation>
    </message>
    <message>
        <source>Emissão:</source>
        <translation>Printed:</translation>
    </message>
</context>
<context>
    <name>BaseForm</name>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Enter a title&gt;</translation>
    </message>
</context>
<context>
    <name>CarcassLabelPrinter</name>
    <message>
        <source>Parâmetro (%1) informado no SQL do Layout de Etiqueta (%2) não previsto na Rotina de Impressão</source>
        <translation>Parameter (%1) given in the SQL of label layout (%2) is not supported by the printing routine</translation>
    </message>
    <message>
        <source>Total parametros: </source>
        <translation>Parameters in total: </translation>
    </message>
    <message>
        <source>Verifique a existência do Layout Informado(%1)!</source>
        <translation>Check that label layout %1 exists!</translation>
    </message>
    <message>
        <source>Erro ao Imprimir Etiqueta </source>
        <translation>Error printing the label </translation>
    </message>
    <message>
        <source>O Layout Informado(%1) encontra-se inativo! Por favor, verifique!</source>
        <translation>Label layout %1 is inactive. Please check it!</translation>
    </message>
    <message>
        <source>Etiqueta não impressa, faça a pesagem novamente.Layout (%1) ! Parametros: %2</source>
        <translation>Label not printed: weigh again. Layout (%1). Parameters: %2</translation>
    </message>
    <message>
        <source>Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !<byte value="xd"/>%1 - %2!<byte value="xd"/><byte value="xd"/>%3</source>
        <translation>Error printing the label. Check the print layout!<byte value="xd"/>%1 - %2<byte value="xd"/><byte value="xd"/>%3</translation>
    </message>
</context>
<context>
    <name>ColumnLookupDialog</name>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
</context>
<context>
    <name>ColumnSearchDialog</name>
    <message>
        <source>Contendo</source>
        <translation>Contains</translation>
    </message>
    <message>
        <source>Iniciado</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Ends with</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Upper case</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>&amp;Lower case</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>E&amp;xact</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Finds a record</translation>
    </message>
</context>
<context>
    <name>DialogScope</name>
    <message>
        <source>Os diálogos precisam de um QApplication criado pelo programa.</source>
        <translation>The dialogs need a QApplication made by the program.</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Mensagem</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copy technical information</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>****** Mensagem Exibida ******</source>
        <translation>****** Message shown ******</translation>
    </message>
    <message>
        <source>****** Mensagem Técnica ******</source>
        <translation>****** Technical message ******</translation>
    </message>
</context>
<context>
    <name>ExceptionHandler</name>
    <message>
        <source>Erro desconhecido</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>LabelOutput</name>
    <message>
        <source>Problemas ao acessar o arquivo de impressão &quot;%1&quot;!</source>
        <translation>Problems accessing the print file &quot;%1&quot;!</translation>
    </message>
    <message>
        <source>Problemas ao abrir conexão com a porta %1 da impressora !</source>
        <translation>Problems opening the connection to printer port %1!</translation>
    </message>
    <message>
        <source>Problemas ao ler o arquivo de impressão &quot;%1&quot;!</source>
        <translation>Problems reading the print file &quot;%1&quot;!</translation>
    </message>
</context>
<context>
    <name>LayoutParameters</name>
    <message>
        <source>Atenção Problemas no parâmetro %1 com valor %2 e tipo de dados %3</source>
        <translation>Warning: problems with parameter %1, value %2, data type %3</translation>
    </message>
</context>
<context>
    <name>Lifecycle</name>
    <message>
        <source>Data/hora do servidor é muito diferente do computador local.</source>
        <translation>The server&apos;s date and time differ too much from this computer&apos;s.</translation>
    </message>
</context>
<context>
    <name>LookupDialog</name>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MultiSelectLookupDialog</name>
    <message>
        <source>Ativos</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invert selection</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>Choose a status, &quot;Active&quot; or &quot;Inactive&quot;!</translation>
    </message>
</context>
<context>
    <name>OwnedWidget</name>
    <message>
        <source>O diálogo já foi destruído junto com a janela que o continha.</source>
        <translation>The dialog has already been destroyed together with the window that held it.</translation>
    </message>
</context>
<context>
    <name>PixCharges</name>
    <message>
        <source>O provedor Pix não atendeu ao pedido (recusado ou sem endereço para o ambiente).</source>
        <translation>The Pix provider did not fulfil the request (refused, or no address for the environment).</translation>
    </message>
    <message>
        <source>O provedor Pix não informou a cobrança %1.</source>
        <translation>The Pix provider did not give charge %1.</translation>
    </message>
    <message>
        <source>O provedor Pix não removeu a cobrança %1.</source>
        <translation>The Pix provider did not remove charge %1.</translation>
    </message>
</context>
<context>
    <name>QtDialogs</name>
    <message>
        <source>Informação</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Aviso</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Confirmação</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>&amp;Sim</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Não</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Confirmar (Enter)</source>
        <translation>Confirm (Enter)</translation>
    </message>
    <message>
        <source>Nenhuma destas (Esc)</source>
        <translation>None of these (Esc)</translation>
    </message>
</context>
<context>
    <name>ScaleLinks</name>
    <message>
        <source>Porta de Comunicação parametrizada &quot;%1&quot; não existe ou está indisponível.</source>
        <translation>The configured communication port &quot;%1&quot; does not exist or is unavailable.</translation>
    </message>
    <message>
        <source>Não foi possível abrir a porta de comunicação &quot;%1
%2</source>
        <translation>Could not open the communication port &quot;%1
%2</translation>
    </message>
</context>
<context>
    <name>Session</name>
    <message>
        <source>Não foi possível abrir a sessão do banco de dados: %1</source>
        <translation>The database session could not be opened: %1</translation>
    </message>
    <message>
        <source>Nenhuma conexão com o banco de dados foi informada.</source>
        <translation>No database connection was given.</translation>
    </message>
    <message>
        <source>a conexão informada não está aberta</source>
        <translation>the connection given is not open</translation>
    </message>
    <message>
        <source>A sessão foi movida para outro objeto e não pode mais ser usada.</source>
        <translation>The session was moved to another object and can no longer be used.</translation>
    </message>
</context>
<context>
    <name>SingleWindowForm</name>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Close the screen</translation>
    </message>
</context>
<context>
    <name>SoapService</name>
    <message>
        <source>O serviço SOAP foi movido para outro objeto e não pode mais ser usado.</source>
        <translation>The SOAP service was moved to another object and can no longer be used.</translation>
    </message>
    <message>
        <source>A operação %1 responde com uma estrutura ou lista, que não cabe em um texto: use Call.</source>
        <translation>Operation %1 answers with a structure or a list, which does not fit in a text: use Call.</translation>
    </message>
</context>
<context>
    <name>SoapValue</name>
    <message>
        <source>O valor SOAP não é do tipo pedido (%1).</source>
        <translation>The SOAP value is not of the type asked for (%1).</translation>
    </message>
</context>
<context>
    <name>SortedLookupDialog</name>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Find</translation>
    </message>
</context>
<context>
    <name>StatementLookupDialog</name>
    <message>
        <source>Modo de Pesquisa:</source>
        <translation>Search mode:</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contains</translation>
    </message>
    <message>
        <source>Considera o conteúdo do campo para executar a pesquisa</source>
        <translation>Searches anywhere in the field</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>Considera o início do campo para executar a pesquisa</source>
        <translation>Searches at the start of the field</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Ends with</translation>
    </message>
    <message>
        <source>Considera o final do campo para executar a pesquisa</source>
        <translation>Searches at the end of the field</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>Error in the filter!</translation>
    </message>
</context>
<context>
    <name>StationController</name>
    <message>
        <source>Operação não permitida! É necessário informar modo de classificação antes do abate!</source>
        <translation>Operation not allowed! Set the classification mode before slaughter!</translation>
    </message>
    <message>
        <source>Parâmetros do Terminal não encontrado para esssa estação (%1) e Empresa (%2)</source>
        <translation>Terminal parameters not found for this workstation (%1) and company (%2)</translation>
    </message>
    <message>
        <source>É Necessário parametrizar a estação de trabalho como balança genérica</source>
        <translation>The workstation must be set up as a generic scale</translation>
    </message>
    <message>
        <source>Balança desconectada…</source>
        <translation>Scale disconnected…</translation>
    </message>
    <message>
        <source>Erro na Rotina de Pesagem Genérica. Erro:</source>
        <translation>Error in the generic scale weighing routine. Technical reason: </translation>
    </message>
    <message>
        <source>Classificação não encontrada!</source>
        <translation>No sides in the queue!</translation>
    </message>
    <message>
        <source>Terminal Utilizado para pesagem DIF!</source>
        <translation>Terminal used for weighing carcasses retained for inspection (DIF)!</translation>
    </message>
    <message>
        <source>Classificação Pesagem não cadastrada para a empresa selecionada.</source>
        <translation>No weight ranges set up for the selected company.</translation>
    </message>
    <message>
        <source>Peso miníno inválido para está espécie!</source>
        <translation>Weight below the minimum for this class!</translation>
    </message>
    <message>
        <source>Peso Confirmado!</source>
        <translation>Weight confirmed!</translation>
    </message>
    <message>
        <source>Atenção! Problemas ao relacionar o peso com a sequencia do abate!</source>
        <translation>The weight could not be linked to its kill number.</translation>
    </message>
    <message>
        <source>Atenção! Problemas ao registrar peso desta carcaça!<byte value="xd"/></source>
        <translation>WEIGHING STOPPED: the weight of this side could not be recorded.<byte value="xd"/></translation>
    </message>
    <message>
        <source>Deseja estornar a ultima pesagem?</source>
        <translation>Undo the last weight?</translation>
    </message>
    <message>
        <source>Atenção! Não foi possível localizar pesagens realizadas por esta Estação de Trabalho ou não foi realizada nenhuma pesagem.</source>
        <translation>Warning: no weights from this workstation were found, or none has been taken yet.</translation>
    </message>
    <message>
        <source>Atenção! Não foi Localizado a Classificação de Pesagem!</source>
        <translation>Warning: weight range not found!</translation>
    </message>
    <message>
        <source>Sem conexão com o banco de dados…</source>
        <translation>No connection to the server…</translation>
    </message>
    <message>
        <source>sequência %1 banda %2</source>
        <translation>kill number %1, side %2</translation>
    </message>
    <message>
        <source>sequência %1 banda %2 (%3 kg)</source>
        <translation>kill number %1, side %2 (%3 kg)</translation>
    </message>
    <message>
        <source>O peso na balança (%1 kg) não foi gravado.</source>
        <translation>The weight on the scale (%1 kg) was not recorded.</translation>
    </message>
    <message>
        <source>Rastreabilidade: %1</source>
        <translation>Traceability: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n pendentes</source>
        <translation>
            <numerusform>%n pending</numerusform>
            <numerusform>%n pending</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n recusadas</source>
        <translation>
            <numerusform>%n rejected</numerusform>
            <numerusform>%n rejected</numerusform>
        </translation>
    </message>
    <message>
        <source>O animal desta pesagem não está mais na sequência e no lote em que foi pesado.</source>
        <translation>The animal of this weight no longer has the kill number and lot it was weighed under.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! Outra estação já está aberta neste computador para o terminal %1 e usa a cópia local das pesagens. Feche uma das duas.</source>
        <translation>WEIGHING STOPPED: another station is already open on this computer for terminal %1 and uses the station&apos;s backup file. Close one of them.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! A cópia local das pesagens desta estação tem pesagens de outro banco de dados, que não podem ser gravadas neste. Avise o suporte técnico.</source>
        <translation>WEIGHING STOPPED: this station&apos;s backup file holds weights from another database, which cannot be recorded in this one. Call IT support.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! A cópia local das pesagens da estação não pôde ser aberta: sem ela um peso pode se perder. Avise o suporte técnico.</source>
        <translation>WEIGHING STOPPED: the station&apos;s backup file could not be opened, and without it a weight can be lost. Call IT support.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! O peso de %1 kg não foi gravado: a fila não pôde ser lida antes da gravação. Pressione &quot;Iniciar Pesagem&quot; e pese essa banda novamente. Motivo técnico: %2</source>
        <translation>WEIGHING STOPPED: the weight of %1 kg was not recorded, because the queue could not be read before recording it. Press &quot;Start weighing&quot; and weigh that side again. Technical reason: %2</translation>
    </message>
    <message>
        <source>(posta de lado)</source>
        <translation>(set aside)</translation>
    </message>
    <message>
        <source>A estação não viu essa banda chegar na balança. Leia a etiqueta da carcaça: qual banda pesa %1 kg? Digite o número e Enter. Esc: nenhuma destas (o peso não é gravado).</source>
        <translation>The station did not see this side arrive on the scale. Read the carcass tag: which side weighs %1 kg? Type its number and press Enter. Esc: none of these (the weight is not recorded).</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! O peso de %1 kg não foi gravado: nenhuma banda da fila foi indicada. Confira a fila e pese essa banda novamente.</source>
        <translation>WEIGHING STOPPED: the weight of %1 kg was not recorded, because no side of the queue was named. Check the queue and weigh that side again.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! O peso de %1 kg não foi gravado: a banda indicada já não está livre na fila. Confira a fila e pese essa banda novamente.</source>
        <translation>WEIGHING STOPPED: the weight of %1 kg was not recorded, because the side named is no longer free in the queue. Check the queue and weigh that side again.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! O peso de %1 não foi gravado: as bandas anteriores não puderam ser postas de lado na cópia local das pesagens. Motivo técnico: %2</source>
        <translation>WEIGHING STOPPED: the weight of %1 was not recorded, because the sides before it could not be set aside in the station&apos;s backup file. Technical reason: %2</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! O peso de %1 não foi gravado: a cópia local das pesagens não pôde ser escrita. Avise o suporte técnico. Motivo técnico: %2</source>
        <translation>WEIGHING STOPPED: the weight of %1 was not recorded, because the station&apos;s backup file could not be written. Call IT support. Technical reason: %2</translation>
    </message>
    <message>
        <source>Bandas postas de lado (pesadas só quando indicadas): %1</source>
        <translation>Sides set aside (weighed only when named): %1</translation>
    </message>
    <message>
        <source>Nada foi estornado: %1 já não é a última pesagem.</source>
        <translation>Nothing was undone: %1 is no longer the last weight.</translation>
    </message>
    <message>
        <source>Quando o peso estabilizar, indique a banda que está na balança.</source>
        <translation>When the weight settles, name the side on the scale.</translation>
    </message>
    <message>
        <source>%1, pesada às %2.</source>
        <translation>%1, weighed at %2.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! O terminal %1 também está pesando a fila desta estação: com duas balanças na mesma fila, um peso pode ir para a banda de outro animal. Confira as últimas pesagens, dê a cada balança a sua linha de produção nos parâmetros do terminal e pressione &quot;Iniciar Pesagem&quot;.</source>
        <translation>WEIGHING STOPPED: terminal %1 is also weighing this station&apos;s queue, and with two scales on one queue a weight may go on another animal&apos;s side. Check the latest weights, give each scale its production line in the terminal parameters and press &quot;Start weighing&quot;.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! A fila não tem banda livre para o peso de %1 kg: o peso não foi gravado. Confira a classificação das carcaças, pressione &quot;Iniciar Pesagem&quot; e pese essa banda novamente.</source>
        <translation>WEIGHING STOPPED: there is no free side in the queue for the weight of %1 kg, so the weight was not recorded. Check the carcass classification, press &quot;Start weighing&quot; and weigh that side again.</translation>
    </message>
    <message numerus="yes">
        <source>Pesagens em espera de uma sessão anterior, gravadas agora: %n</source>
        <translation>
            <numerusform>%n weight held at this station from an earlier session, now saved to the server</numerusform>
            <numerusform>%n weights held at this station from an earlier session, now saved to the server</numerusform>
        </translation>
    </message>
    <message>
        <source>A balança voltou sem passar vazia e mostra %1 kg, perto da última banda gravada. É a próxima banda da fila (%2)? Sim: o peso é gravado nessa banda. Não: ainda é a banda gravada, e nada é gravado.</source>
        <translation>The scale did not return to zero and reads %1 kg, close to the last side recorded. Is it the next side in the queue (%2)? Yes: the weight is recorded on that side. No: it is still the side already recorded, and nothing is recorded.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! Pesagens gravadas não estão mais no banco de dados depois da reconexão: %1. Pese essas bandas novamente, pressione &quot;Iniciar Pesagem&quot; e avise o suporte técnico.</source>
        <translation>WEIGHING STOPPED: weights already recorded are no longer on the server after reconnecting: %1. Weigh those sides again, press &quot;Start weighing&quot; and call IT support.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! Limite de pesagens em espera na estação atingido (%1): a leitura fica parada até o banco de dados voltar. Avise o suporte técnico.</source>
        <translation>WEIGHING STOPPED: the limit of weights held at this station, to be saved to the server, was reached (%1). The scale is not read until the server is back. Call IT support.</translation>
    </message>
    <message>
        <source>PESAGEM PARADA! A pesagem em espera de %1 não foi gravada e foi posta de lado. Pese essa banda novamente e pressione &quot;Iniciar Pesagem&quot;. Motivo: %2</source>
        <translation>WEIGHING STOPPED: a weight held at this station could not be saved to the server: %1. It was set aside: weigh that side again and press &quot;Start weighing&quot;. Reason: %2</translation>
    </message>
    <message numerus="yes">
        <source>Sem conexão com o banco de dados. Pesagens em espera na estação: %n</source>
        <translation>
            <numerusform>No connection to the server. %n weight held at this station</numerusform>
            <numerusform>No connection to the server. %n weights held at this station</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Pesagens em espera na estação, a gravar no banco de dados: %n</source>
        <translation>
            <numerusform>%n weight held at this station, to be saved to the server</numerusform>
            <numerusform>%n weights held at this station, to be saved to the server</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Não é possível estornar: há pesagens em espera na estação (%n). Estorne depois que forem gravadas no banco de dados.</source>
        <translation>
            <numerusform>Cannot undo: %n weight is held at this station. Undo once it is saved to the server.</numerusform>
            <numerusform>Cannot undo: %n weights are held at this station. Undo once they are saved to the server.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Pesagens em espera na estação: %n. Elas serão gravadas no banco de dados quando a estação for aberta novamente neste computador.</source>
        <translation>
            <numerusform>%n weight held at this station. It will be saved to the server when the station is opened again on this computer.</numerusform>
            <numerusform>%n weights held at this station. They will be saved to the server when the station is opened again on this computer.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StationOutputs</name>
    <message>
        <source>Atenção! Porta Impressora#%1 não informada nos parâmetros da Estação de Trabalho %2</source>
        <translation>Warning: printer #%1 port not set in the parameters of workstation %2</translation>
    </message>
    <message>
        <source>É necessário informar o layout de etiqueta na aba %1 no programa %2 !</source>
        <translation>The label layout must be set on tab %1 of program %2!</translation>
    </message>
    <message>
        <source>O Layout (%1) parametrizado na aba %2 no programa %3, está %4 </source>
        <translation>Layout (%1) set on tab %2 of program %3 is %4 </translation>
    </message>
    <message>
        <source>Inativo</source>
        <translation>inactive</translation>
    </message>
</context>
<context>
    <name>StationStore</name>
    <message>
        <source>Resumo do Lote %1 - %2</source>
        <translation>Lot %1 summary - %2</translation>
    </message>
    <message>
        <source>Atenção! Esta banda já foi pesada por outra estação de trabalho.</source>
        <translation>This side was already weighed by another workstation.</translation>
    </message>
    <message>
        <source>Média Geral</source>
        <translation>Overall average</translation>
    </message>
    <message>
        <source>Sem Linha</source>
        <translation>No line</translation>
    </message>
    <message>
        <source>Total Lote</source>
        <translation>Lot total</translation>
    </message>
</context>
<context>
    <name>StationWindow</name>
    <message>
        <source>Iniciar Pesagem</source>
        <translation>Start weighing</translation>
    </message>
    <message>
        <source>&amp;Estornar</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>Estornar Ultima Pesagem</source>
        <translation>Undo last weight</translation>
    </message>
    <message>
        <source>Lote</source>
        <translation>Lot</translation>
    </message>
    <message>
        <source>Sequência</source>
        <translation>Kill No.</translation>
    </message>
    <message>
        <source>Banda</source>
        <translation>Side</translation>
    </message>
    <message>
        <source>Habilitação</source>
        <translation>Eligibility</translation>
    </message>
    <message>
        <source>Peso</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>Carcaças Classificadas e não Pesadas</source>
        <translation>Sides waiting for the scale</translation>
    </message>
    <message>
        <source>Carcaças Classificadas e Pesadas</source>
        <translation>Sides weighed</translation>
    </message>
    <message>
        <source>Pecuarista</source>
        <translation>Producer</translation>
    </message>
    <message>
        <source>Ordem Compra</source>
        <translation>Purchase order</translation>
    </message>
    <message>
        <source>Data Abate</source>
        <translation>Kill date</translation>
    </message>
    <message>
        <source>Tara</source>
        <translation>Tare</translation>
    </message>
    <message>
        <source>Faixa Peso</source>
        <translation>Weight range</translation>
    </message>
    <message>
        <source>Cabeças</source>
        <translation>Head</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Class</translation>
    </message>
    <message>
        <source>KG</source>
        <translation>kg</translation>
    </message>
    <message>
        <source>Qtde.</source>
        <translation>Qty</translation>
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
        <translation>Weighed</translation>
    </message>
    <message>
        <source>Graxaria</source>
        <translation>Condemned</translation>
    </message>
    <message>
        <source>Restantes</source>
        <translation>Remaining</translation>
    </message>
    <message>
        <source>Destino</source>
        <translation>Destination</translation>
    </message>
    <message>
        <source>Sexo</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>CB</source>
        <translation>Head</translation>
    </message>
    <message>
        <source>KG/CB</source>
        <translation>kg/head</translation>
    </message>
    <message>
        <source>@/CB</source>
        <translation>@/head</translation>
    </message>
    <message>
        <source>Resumo do Lote</source>
        <translation>Lot summary</translation>
    </message>
    <message>
        <source>Resumo do Dia</source>
        <translation>Day summary</translation>
    </message>
    <message>
        <source>&amp;Parar Pesagem</source>
        <translation>&amp;Stop weighing</translation>
    </message>
    <message>
        <source>&amp;Iniciar Pesagem</source>
        <translation>&amp;Start weighing</translation>
    </message>
    <message>
        <source>Classificação</source>
        <comment>queue column: time the half was classified</comment>
        <translation>Queued at</translation>
    </message>
    <message>
        <source>Pesagem</source>
        <comment>weighed column: time of weighing</comment>
        <translation>Weighed at</translation>
    </message>
    <message>
        <source>Classificação</source>
        <comment>lot summary: the plant&apos;s carcass grade</comment>
        <translation>Line</translation>
    </message>
    <message>
        <source>&amp;Indicar Banda</source>
        <translation>&amp;Name side</translation>
    </message>
    <message>
        <source>A próxima pesagem vai para a banda que o operador indicar (F6)</source>
        <translation>The next weight goes to the side the operator names (F6)</translation>
    </message>
    <message>
        <source>Animal</source>
        <comment>lot header: the animal on the scale / animals of the lot</comment>
        <translation>Animal</translation>
    </message>
    <message>
        <source>KG/Carc.</source>
        <translation>kg/carcass</translation>
    </message>
    <message>
        <source>@/Carc.</source>
        <translation>@/carcass</translation>
    </message>
</context>
<context>
    <name>TraceabilitySender</name>
    <message>
        <source>A URL da integração ECOTRACE não informa uma porta numérica (&apos;%1&apos;). Corrija o cadastro da integração (ex.: https://servidor:443).</source>
        <translation>The ECOTRACE integration URL has no numeric port (&apos;%1&apos;). Correct the integration record (e.g. https://server:443).</translation>
    </message>
</context>
<context>
    <name>WeighingCore</name>
    <message>
        <source>Aguardando Pesagem..</source>
        <translation>Waiting for a side…</translation>
    </message>
    <message>
        <source>Estabilizando Peso..</source>
        <translation>Weight settling…</translation>
    </message>
    <message>
        <source>Confirmando Pesagem..</source>
        <translation>Confirming weight…</translation>
    </message>
</context>
<context>
    <name>WireValues</name>
    <message>
        <source>O argumento SOAP %1 não cabe no tipo %2.</source>
        <translation>The SOAP argument %1 does not fit the type %2.</translation>
    </message>
    <message>
        <source>O argumento SOAP %1 é uma estrutura sem o nome do seu tipo.</source>
        <translation>The SOAP argument %1 is a structure without the name of its type.</translation>
    </message>
    <message>
        <source>O tipo SOAP %1 não tem o membro %2.</source>
        <translation>The SOAP type %1 has no member %2.</translation>
    </message>
</context>
<context>
    <name>ZplTemplate</name>
    <message>
        <source>O campo %1 do Layout Etiqueta (%2) está vazio. Por favor verifique.</source>
        <translation>Field %1 of label layout (%2) is empty. Please check it.</translation>
    </message>
    <message>
        <source>Layout Etiqueta (%1) não localizado. Por favor verifique.</source>
        <translation>Label layout (%1) not found. Please check it.</translation>
    </message>
    <message>
        <source>Código ZPL </source>
        <translation>ZPL code </translation>
    </message>
</context>
</TS>
